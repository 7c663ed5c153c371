#pragma once

#include "ui/ostrel/widgets/ui_timer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Timers that fire only when the test moves the clock.
class FakeTimers : public ostrel::ui::UiTimerSource {
public:
    using ms = std::chrono::milliseconds;

    std::unique_ptr<ostrel::ui::UiTimerHandle> start(ms delay, std::function<void()> fire) override
    {
        auto entry = std::make_shared<Entry>(Entry{m_now + delay, std::move(fire), true});
        m_entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    // Moves the clock forward, firing every timer that falls due on the way, in order.
    void advance(ms by)
    {
        const ms until = m_now + by;
        for (;;) {
            std::shared_ptr<Entry> next;
            // Scanned anew after every firing, since a callback may start or cancel timers. With
            // equal due times the one started first wins.
            for (const auto &e : m_entries) {
                if (e->alive && e->due <= until && (!next || e->due < next->due))
                    next = e;
            }
            if (!next)
                break;
            // Set before the callback runs, so a 10 ms timer restarting itself fires at 10 and 20
            // within advance(25).
            m_now = next->due;
            next->alive = false;
            next->fire();
        }
        m_now = until;
        std::erase_if(m_entries, [](const auto &e) { return !e->alive; });
    }

    int pending() const
    {
        return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto &e) { return e->alive; }));
    }

private:
    struct Entry {
        ms due;
        std::function<void()> fire;
        bool alive;
    };
    struct Handle : ostrel::ui::UiTimerHandle {
        explicit Handle(std::shared_ptr<Entry> e) : entry(std::move(e)) {}
        ~Handle() override { entry->alive = false; }
        std::shared_ptr<Entry> entry;
    };
    ms m_now{0};
    std::vector<std::shared_ptr<Entry>> m_entries;
};
