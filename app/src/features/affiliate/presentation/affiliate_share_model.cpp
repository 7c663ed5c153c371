/*
 * Turns the loaded share data and the typed campaign tag into one link, and hands that link or the
 * ready message to the clipboard, another app or a QR picture. The constructor's watch fills
 * m_value, and until it holds data the link is empty and the copy, share and save actions do
 * nothing. The getters derive their results anew from m_value and m_tag, so a tag edit needs only
 * the changed signal. Sharing and saving run as coroutines that may outlive the page, so they take
 * their text by value and check that the model still exists after waiting.
 */
#include "features/affiliate/presentation/affiliate_share_model.h"

#include "core/platform/external_apps.h"
#include "features/affiliate/application/affiliate_providers.h"
#include "features/affiliate/application/affiliate_sharing.h"
#include "features/affiliate/domain/affiliate_rules.h"
#include "features/affiliate/presentation/affiliate_ui.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrlQuery>

#include <stdexcept>

namespace ostrel::affiliate {

namespace {
const QString kQrFile = QStringLiteral("ostrel-referral-qr.png");
}

AffiliateShareModel::AffiliateShareModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent)
    : AffiliatePageModel(container, std::move(navigation), parent)
{
    // The watch writes into m_retry and m_value; m_watch is declared after both, so it is
    // destroyed before them.
    m_watch = watchInto(affiliateShareProvider(QString()), m_retry, m_value);
}

void AffiliateShareModel::setTag(const QString &tag)
{
    // The tag is kept as typed, spaces included; the readers trim it. An unchanged value emits
    // nothing, which stops a two-way binding from looping.
    if (tag != m_tag) {
        m_tag = tag;
        emit changed();
    }
}

bool AffiliateShareModel::tagValid() const
{
    const QString trimmed = m_tag.trimmed();
    // No tag is a valid choice, so an empty or blank field shows no error.
    if (trimmed.isEmpty())
        return true;
    // Before the data arrives, a default-constructed share supplies the rule, so typing is checked
    // from the start.
    return share() ? share()->isValidTag(trimmed) : api::AffiliateShare().isValidTag(trimmed);
}

QString AffiliateShareModel::baseLink() const
{
    if (!share())
        return {};
    return share()->referralLink ? *share()->referralLink : share()->link;
}

QString AffiliateShareModel::sharedLink() const
{
    const QString trimmed = m_tag.trimmed();
    // An invalid tag is left out rather than sent, so the result stays usable while the user is
    // still typing. With the valid tag " spring " the base link gains "?s=spring".
    if (trimmed.isEmpty() || !tagValid())
        return baseLink();
    return baseLink() + QStringLiteral("?s=") + encodedTag(trimmed);
}

bool AffiliateShareModel::hasMessage() const { return share() && !share()->messages.isEmpty(); }

QString AffiliateShareModel::message() const
{
    if (!hasMessage())
        return {};
    QString text = share()->messages.first();
    const QString base = baseLink();
    // Replacing an empty string would insert the link around every character of the message, hence
    // the check. Otherwise each occurrence of the base link becomes the tagged one.
    if (!base.isEmpty())
        text.replace(base, sharedLink());
    return text;
}

QVariantList AffiliateShareModel::targets() const
{
    // The target names are the ones targetLink compares with; "more" matches none there and so
    // goes to the clipboard.
    const auto target = [](const QString &name, const QString &label, const QString &icon) {
        return QVariantMap{{QStringLiteral("target"), name}, {QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}};
    };
    return {target(QStringLiteral("messages"), affText(QStringLiteral("affiliate.sharePage.shareMessages")), QStringLiteral("mail")),
            target(QStringLiteral("whatsapp"), QStringLiteral("WhatsApp"), QStringLiteral("phone")),
            target(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("invite")),
            target(QStringLiteral("more"), affText(QStringLiteral("affiliate.sharePage.shareMore")), QStringLiteral("more"))};
}

QVariantMap AffiliateShareModel::texts() const
{
    QVariantMap texts;
    for (const char *key : {"title", "intro", "yourLink", "copyLink", "copied", "qr", "qrNote", "tagHeader", "tagNote",
                            "tagError", "message", "copyMessage", "shareTo"})
        texts.insert(QString::fromLatin1(key), affText(QStringLiteral("affiliate.sharePage.") + QString::fromLatin1(key)));
    texts.insert(QStringLiteral("saveImage"), affText(QStringLiteral("affiliate.sharePage.saveImage")) + QStringLiteral(" \u203a"));
    texts.insert(QStringLiteral("messageCopied"), QStringLiteral("\u2713 ") + affText(QStringLiteral("affiliate.sharePage.copied")));
    return texts;
}

void AffiliateShareModel::copyLink()
{
    // No check of the tag is needed here, since sharedLink falls back to the base link when the
    // tag is invalid.
    if (!share())
        return;
    container().read(platform::clipboardProvider)->setText(sharedLink());
    m_copied = QStringLiteral("link");
    emit changed();
}

void AffiliateShareModel::copyMessage()
{
    if (!hasMessage() || !tagValid())
        return;
    container().read(platform::clipboardProvider)->setText(message());
    m_copied = QStringLiteral("m0");
    emit changed();
}

std::optional<QUrl> AffiliateShareModel::targetLink(const QString &target, const QString &text)
{
    // Encoding keeps characters such as "&" and "#" in the text from ending the parameter early:
    // "a&b" becomes "a%26b".
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
    QString link;
    if (target == QStringLiteral("messages"))
        link = QStringLiteral("sms:?body=") + encoded;
    else if (target == QStringLiteral("whatsapp"))
        link = QStringLiteral("whatsapp://send?text=") + encoded;
    else if (target == QStringLiteral("x"))
        link = QStringLiteral("twitter://post?message=") + encoded;
    else
        return std::nullopt;
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}

void AffiliateShareModel::shareTo(const QString &target)
{
    if (!share() || !tagValid())
        return;
    runShare(target, shareText());
}

QCoro::Task<> AffiliateShareModel::runShare(QString target, QString text)
{
    // The model may be deleted while the other app is being opened. The container reference is
    // therefore taken before the wait, and self is tested after it.
    QPointer<AffiliateShareModel> self(this);
    core::ProviderContainer &owner = container();
    if (const auto link = targetLink(target, text)) {
        bool opened = false;
        try {
            auto opening = owner.read(platform::openUrlProvider)(*link);
            opened = co_await std::move(opening);
        } catch (...) {
            // A failed opening counts the same as "not opened", so the text still reaches the
            // clipboard.
            opened = false;
        }
        // With the page gone there is no one to tell, so the clipboard is left alone too.
        if (opened || !self)
            co_return;
    }
    // No share sheet here: the text goes to the clipboard instead.
    owner.read(platform::clipboardProvider)->setText(text);
    emit toast(affText(QStringLiteral("affiliate.sharePage.copied")), QStringLiteral("success"));
}

void AffiliateShareModel::saveQr()
{
    if (!share())
        return;
    // The link is fixed at this moment; later edits of the tag do not change the picture being
    // saved.
    runSaveQr(sharedLink());
}

QCoro::Task<> AffiliateShareModel::runSaveQr(QString link)
{
    QPointer<AffiliateShareModel> self(this);
    const std::optional<QByteArray> png = referralQrPng(link);
    core::ProviderContainer &owner = container();
    QString path;
    try {
        // Thrown so that a code that cannot be drawn and a file that cannot be saved end in the
        // same error toast.
        if (!png)
            throw std::runtime_error("the QR code of the link could not be drawn");
        // No share sheet here: the picture is saved and its folder shown.
        path = owner.read(affiliateImageSaverProvider)->save(*png, kQrFile);
    } catch (...) {
        if (self)
            emit toast(ui::friendlyErrorText(std::current_exception()), QStringLiteral("error"));
        co_return;
    }
    bool shown = false;
    try {
        // Opens the folder that holds the picture, not the picture itself. An error here is
        // swallowed because the file is already saved; shown then stays false and the toast below
        // names the path.
        auto revealing = owner.read(platform::openUrlProvider)(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        shown = co_await std::move(revealing);
    } catch (...) {
    }
    // Where no folder opens, the user still learns where the picture is.
    if (!shown && self)
        emit toast(affText(QStringLiteral("affiliate.sharePage.savedTo"), {{QStringLiteral("path"), QDir::toNativeSeparators(path)}}),
                   QStringLiteral("success"));
}

}  // namespace ostrel::affiliate
