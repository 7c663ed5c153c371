#pragma once

#include <models/esim_owned.h>

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel::esim {

// The words of an owned eSIM's status and the short texts its cards show. Status words are
// compared trimmed and lower-cased.

QString esimStatusWord(const api::OstrelEsim &esim);
// "refunded" or "failed".
bool esimNeverUsable(const api::OstrelEsim &esim);
// "issued", "provisioned" or "reserved".
bool esimWaitsInstall(const api::OstrelEsim &esim);
// Not expired, and "active", "installed" or "exhausted".
bool esimShowUsage(const api::OstrelEsim &esim);

// The country (its name), the one code of the list (its name), else the region label as given.
std::optional<QString> esimPlaceName(const api::OstrelEsim &esim);
// Nickname, plan name, place, else "eSIM".
QString esimFriendlyName(const api::OstrelEsim &esim);
QString esimActivationLabel(const api::OstrelEsim &esim);
// "expires in 3 days", "expires today", "expired"; none without a readable date.
std::optional<QString> esimExpiresLabel(const std::optional<QString> &expiresAt, const QDateTime &now);
// The card's line under the name; empty when there is nothing to say.
QString esimCardSubtitle(const api::OstrelEsim &esim, const QDateTime &now);

// "—" for none, "1.5 GB" from 1,024 MB up, else "700 MB".
QString esimMbText(std::optional<double> megabytes);
// The total less the used amount, never below 0; none without a total.
std::optional<double> esimLeftMb(const api::OstrelEsimUsage &usage);
// The share used in percent (given, else worked out), and what is left, both 0 to 100.
double esimPercentUsed(const api::OstrelEsimUsage &usage);
double esimPercentLeft(const api::OstrelEsimUsage &usage);

}  // namespace ostrel::esim
