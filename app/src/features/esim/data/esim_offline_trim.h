#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QUrl>

#include <optional>

namespace ostrel::esim {

// The key and body rules of the eSIM offline copies, apart from the clients so that the fuzzer
// builds them alone.

// Both take the request address, drop every trailing "/" of its path and ignore the query.
// "/me/esim" for the owned list, "/me/esim/<one segment>" for one eSIM, else none.
std::optional<QString> esimOfflineKey(const QUrl &url);
// "/esim/catalog" for the catalogue, else none.
std::optional<QString> esimCatalogOfflineKey(const QUrl &url);

// The body as it may be stored for the owned eSIMs: the JSON object with every install member
// ("lpa", "activationCode", "qr", "kycUrl", ... at any depth) removed. Throws on a body that is
// not a JSON object, so that nothing is stored: a portal page must not replace a good copy.
QString esimOfflineTrim(const QString &body);
// The same removal on an object already parsed; throws on one nested too deeply.
void esimOfflineTrimObject(nlohmann::ordered_json &object);
// The catalogue copy keeps the whole body, but only a JSON object; throws otherwise.
QString esimCatalogOfflineCheck(const QString &body);

}  // namespace ostrel::esim
