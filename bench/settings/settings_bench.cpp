/*
 * Times the filtering of a translation bundle by a validator made from English texts. The fixture
 * builds both once: the English side is nested by group, while the bundle is flat, with dotted
 * paths such as "group3.text5".
 */
#include "features/settings/application/i18n_ota_service.h"

#include <benchmark/benchmark.h>


using namespace ostrel;

namespace {

// The app's English base texts, and a bundle of 2,418 of their key paths.
struct Fixture {
    settings::I18nBundleValidator validator;
    api::Json bundle = api::Json::object();

    Fixture()
    {
        api::Json english = api::Json::object();
        for (int group = 0; group < 30; ++group) {
            api::Json texts = api::Json::object();
            for (int text = 0; text < 87; ++text)
                texts["text" + std::to_string(text)] = "Text {count} of {total} in group " + std::to_string(group);
            english["group" + std::to_string(group)] = std::move(texts);
        }
        validator = settings::I18nBundleValidator::fromEnglishJson(QByteArray::fromStdString(english.dump()));
        // Counts across both loops, so it has to be tested in both. The bundle stops at 2,418 of
        // the 30 * 87 = 2,610 texts: 27 full groups and 69 texts of the next.
        int entries = 0;
        for (int group = 0; group < 30 && entries < 2418; ++group) {
            for (int text = 0; text < 87 && entries < 2418; ++text, ++entries)
                bundle["group" + std::to_string(group) + ".text" + std::to_string(text)] = "Texte {count} sur {total}";
        }
    }
};

void BM_FilterBundle(benchmark::State &state)
{
    // Static, so the setup is not repeated when the library calls this function again to settle
    // the iteration count.
    static const Fixture fixture;
    for (auto _ : state) {
        auto accepted = fixture.validator.filter(fixture.bundle);
        benchmark::DoNotOptimize(accepted);
    }
}
BENCHMARK(BM_FilterBundle)->Unit(benchmark::kMillisecond);

}  // namespace
