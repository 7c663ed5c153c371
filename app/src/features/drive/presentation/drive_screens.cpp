/*
 * Gives the drive's QML pages their view models and page addresses. Each factory hands on the
 * shared container and makes the object passed by the page the model's parent, so that Qt deletes
 * the model together with it.
 */
#include "features/drive/presentation/drive_screens.h"

#include <QQmlEngine>

namespace ostrel::drive {

DriveScreens::DriveScreens(core::ProviderContainer &container, DriveNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

// The parent also decides ownership in QML: an object returned without one would fall to the
// JavaScript garbage collector.
DriveEntryModel *DriveScreens::entryModel(QObject *owner) { return new DriveEntryModel(m_container, owner); }

DriveVolumesModel *DriveScreens::volumesModel(QObject *owner) { return new DriveVolumesModel(m_container, m_navigation, owner); }

DriveFilesModel *DriveScreens::filesModel(qint64 volumeId, const QVariant &title, QObject *owner)
{
    // The extra can hold any type, and only a real string becomes the title; toString() alone
    // would turn a number 42 into "42".
    const QString shown = title.typeId() == QMetaType::QString ? title.toString() : QString();
    return new DriveFilesModel(m_container, m_navigation, volumeId, shown, owner);
}

P2pScreenModel *DriveScreens::p2pModel(QObject *owner) { return new P2pScreenModel(m_container, m_navigation, owner); }

QUrl DriveScreens::volumesPage() const { return driveScreenUrl(); }

QUrl DriveScreens::p2pPage() const { return driveP2pScreenUrl(); }

void registerDriveQmlTypes(DriveScreens *screens)
{
    const char *uri = "Ostrel.Drive";
    // QML does not take ownership of the instance, so it must outlive the engine that uses it.
    qmlRegisterSingletonInstance(uri, 1, 0, "DriveScreens", screens);
}

QUrl driveEntryScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/drive/OstrelDriveEntry.qml")); }

QUrl driveScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/drive/OstrelDriveScreen.qml")); }

QUrl driveFilesScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/drive/OstrelDriveFilesScreen.qml")); }

QUrl driveP2pScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/drive/OstrelDriveP2pScreen.qml")); }

}  // namespace ostrel::drive
