/*
 * Times the reading of one translated text: plain, with an argument, in a plural form, and by its
 * key path. The benchmark's argument chooses the override store, and the tree is built before the
 * loop, so the loop holds only the reading. The English trees come from one helper that fills its
 * store from the whole base catalogue; the plural case builds a Russian tree over a store of a few
 * texts.
 */
#include "gen/translations/sample_texts.h"
#include "l10n/translations.h"

#include <benchmark/benchmark.h>

using namespace ostrel::l10n;
using ostrel::l10n::sample::SampleTranslations;

namespace {

// A store as a download fills it: every text overridden but the one read, or that one too.
QMap<QString, QString> downloaded(bool withReadKeys)
{
    QMap<QString, QString> texts;
    for (const TextEntry &e : baseTextCatalogue().entries())
        texts.insert(e.keyPath.toString(), QStringLiteral("Übersetzt"));
    // These are the two keys the English benchmarks read. Taken out, they leave a large store that
    // misses on them (argument 1); put back below, they make it hit (argument 2).
    texts.remove("common.retry");
    texts.remove("update.available.title");
    if (withReadKeys) {
        texts.insert("common.retry", QStringLiteral("Erneut versuchen"));
        texts.insert("update.available.title", QStringLiteral("Ostrel {version} ist verfügbar"));
    }
    return texts;
}

std::shared_ptr<Translations> baseTree(int store)
{
    if (store == 0)
        return Translations::create();
    return Translations::create(AppLocale::en, std::make_shared<const OverrideStore>(OverrideStore::fromFlatMap(downloaded(store == 2))));
}

// Argument 0: no override store; 1: a store without the text read; 2: the text read is overridden.
void BM_PlainText(benchmark::State &state)
{
    const auto tree = baseTree(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->common().retry());
}
BENCHMARK(BM_PlainText)->Arg(0)->Arg(1)->Arg(2);

void BM_ArgumentText(benchmark::State &state)
{
    const auto tree = baseTree(int(state.range(0)));
    const QString version = QStringLiteral("2.14.1");
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->update().available().title(version));
}
BENCHMARK(BM_ArgumentText)->Arg(0)->Arg(1)->Arg(2);

void BM_PluralText(benchmark::State &state)
{
    std::shared_ptr<SampleTranslations> tree;
    if (state.range(0) == 0) {
        tree = SampleTranslations::create(AppLocale::ruRu);
    } else {
        // A key this benchmark does not read: with argument 1 the store exists but holds no form
        // of the plural.
        QMap<QString, QString> texts = {{"mail.title", "Почта"}};
        if (state.range(0) == 2)
            texts.insert({{"sample.minutes.one", "{n} минута"}, {"sample.minutes.few", "{n} минуты"},
                          {"sample.minutes.many", "{n} минут"}, {"sample.minutes.other", "{n} минуты"}});
        tree = SampleTranslations::create(AppLocale::ruRu, std::make_shared<const OverrideStore>(OverrideStore::fromFlatMap(texts)));
    }
    qint64 n = 0;
    // The count runs 1, 2, ... 99, 0 and round again, so the Russian forms take turns: 1 and 21
    // are "one", 2 to 4 "few", 5 to 20 "many".
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->sample().minutes(++n % 100));
}
BENCHMARK(BM_PluralText)->Arg(0)->Arg(1)->Arg(2);

// The lookup by key path (a hash of the path) for comparison.
void BM_LookupByKeyPath(benchmark::State &state)
{
    const auto tree = baseTree(int(state.range(0)));
    const QString path = QStringLiteral("common.retry");
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->lookup(path));
}
BENCHMARK(BM_LookupByKeyPath)->Arg(0)->Arg(2);

}  // namespace
