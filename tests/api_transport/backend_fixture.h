#pragma once

#include "test_backend.h"

#include <QString>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace ostrel::api::testing {

// Two test back ends for the whole suite (a second one is the other origin, the other host).
class BackendTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        a = std::make_unique<ostrel::testing::TestBackend>();
        b = std::make_unique<ostrel::testing::TestBackend>();
        started = a->start() && b->start();
    }
    static void TearDownTestSuite()
    {
        a.reset();
        b.reset();
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(started) << "the test back end did not start";
        for (auto *backend : {a.get(), b.get()}) {
            backend->clearFaults();
            backend->clearRequests();
        }
    }

    // A header of a logged request, looked up without regard to case.
    static std::optional<std::string> loggedHeader(const nlohmann::json &entry, const std::string &name)
    {
        for (const auto &[key, value] : entry["headers"].items()) {
            if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                return value.get<std::string>();
        }
        return std::nullopt;
    }

    static inline std::unique_ptr<ostrel::testing::TestBackend> a;
    static inline std::unique_ptr<ostrel::testing::TestBackend> b;
    static inline bool started = false;
};

}  // namespace ostrel::api::testing
