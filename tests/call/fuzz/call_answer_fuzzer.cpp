// The call server's answers as the app decodes and reads them: the first byte picks the
// status (2xx or an error), the rest is the body. A decoded object goes through every reader
// of the phone line's records, whole and row by row, and through what the offline copies keep.
// Only the failures the app expects may come out; anything else aborts the run.
#include "features/call/data/call_api_exception.h"
#include "features/call/domain/call_answer.h"
#include "features/call/domain/call_records.h"

#include <exceptions.h>

#include <cstddef>
#include <cstdint>

using namespace ostrel;
using namespace ostrel::call;

namespace {

void readAll(const Json &object)
{
    numberFromJson(object);
    walletFromJson(object);
    planFromWallet(object);
    walletEntryFromJson(object);
    offerFromJson(object);
    areaFromJson(object);
    rateFromJson(object);
    recentCallFromJson(object);
    threadFromJson(object);
    messageFromJson(object);
    voicemailFromJson(object);
    onboardingFromJson(object);
    claimCheckFromJson(object);
    try {
        contactFromJson(object);
    } catch (const api::JsonReadError &) {
    }
    try {
        forwardingFromJson(object);
    } catch (const api::JsonReadError &) {
    }
    try {
        greetingFromJson(object);
    } catch (const api::JsonReadError &) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const int statuses[] = {200, 201, 204, 401, 404, 410, 422, 500};
    const int status = statuses[data[0] % 8];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    for (const CallAnswerShape shape : {CallAnswerShape::ObjectOrEmpty, CallAnswerShape::ObjectRequired}) {
        Json answer;
        try {
            answer = decodeCallAnswer(status, body, shape);
        } catch (const CallApiException &) {
            continue;
        } catch (const api::OstrelTransportException &) {
            continue;
        }
        readAll(answer);
        readAll(read::dataOf(answer));
        try {
            for (const Json *row : read::dataList(answer))
                readAll(*row);
        } catch (const api::JsonReadError &) {
        }
        for (const char *path : {"/threads", "/voicemails", "/wallet"})
            callOfflineTrim(QString::fromLatin1(path), answer).dump();
    }
    return 0;
}
