#include "models/affiliate_models.h"
#include "util/json_parse.h"
#include "util/record_read.h"

#include <QByteArrayView>
#include <QString>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace ostrel;

namespace {

constexpr std::int64_t k256KiB = 256 * 1024;
constexpr std::int64_t k4MiB = 4 * 1024 * 1024;

// One object of about `bytes` of short members named apart ("0": 0, "1": 1, ... "k3": 23),
// about 26,000 of them in 256 KiB.
std::string wideObject(std::int64_t bytes)
{
    std::string text = "{\"code\":\"ABC\"";
    for (int i = 0; std::int64_t(text.size()) < bytes - 16; ++i)
        text += ",\"" + QString::number(i, 36).toStdString() + "\":" + std::to_string(i % 100);
    text += "}";
    return text;
}

QByteArrayView viewOf(const std::string &text) { return QByteArrayView(text.data(), qsizetype(text.size())); }

template <typename Parse>
void parseWide(benchmark::State &state, Parse parse)
{
    const std::string text = wideObject(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["members"] = double(nlohmann::json::parse(text).size());
}

// The ordered document every client reads.
BENCHMARK_CAPTURE(parseWide, ordered_document, [](const std::string &text) { return api::parseJson(viewOf(text)); })
    ->Arg(k256KiB)
    ->Arg(k4MiB)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(parseWide, plain_nlohmann, [](const std::string &text) { return nlohmann::json::parse(text); })
    ->Arg(k256KiB)
    ->Arg(k4MiB)
    ->Unit(benchmark::kMillisecond);

// The stock ordered parser, which searches the members so far on every insert; 4 MiB would take minutes.
BENCHMARK_CAPTURE(parseWide, stock_ordered, [](const std::string &text) { return nlohmann::ordered_json::parse(text); })
    ->Arg(32 * 1024)
    ->Arg(k256KiB)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What the offline layer does before it keeps an answer: the text to UTF-8, the document, an
// object, the area's record read from it by key.
BENCHMARK_CAPTURE(parseWide, offline_shape_check, [](const std::string &text) {
    const api::Json document = api::parseJson(QString::fromStdString(text).toUtf8());
    if (!document.is_object())
        return false;
    try {
        benchmark::DoNotOptimize(api::Affiliate::fromJson(api::dataOrWhole(document)));
        return true;
    } catch (const std::exception &) {
        return false;
    }
})
    ->Arg(k256KiB)
    ->Arg(k4MiB)
    ->Unit(benchmark::kMillisecond);

}  // namespace
