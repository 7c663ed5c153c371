#pragma once

#include "features/esim/presentation/esim_painters.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace ostrel::esim {

// The drawings of the destination art: one landmark per featured country and four region
// scenes ("GLOBAL" also stands for a country without a landmark), on the 334 by 150 canvas
// with the ground at y = 118.

// "EU", "ASIA", "LATAM" or "GLOBAL".
QString esimRegionArtKey(const QString &regionLabel);
const EsimLandmark *esimLandmarkFor(const QString &upperIso);
const EsimLandmark &esimRegionArt(const QString &key);

struct EsimArtChoice {
    QString viewKey;  // "esim-art-landmark-JP", "esim-art-region-EU", "esim-art-globe-PT"
    const EsimLandmark *landmark = nullptr;
};
// A region page draws its region; a country its landmark, else the globe.
EsimArtChoice esimDestinationArtChoice(const QString &iso, const std::optional<QString> &region);

// The shape maps the scene painter item takes from QML.
QVariantList esimLandmarkShapes(const EsimLandmark &landmark);

}  // namespace ostrel::esim
