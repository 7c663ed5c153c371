#pragma once

#include <chrono>

class QEventLoop;

namespace ostrel::platform {

// Work that the end of the run must not cut off, such as a request the server has to receive:
// after the event loop has quit, and before the interface and its HTTP clients go, the run
// lets the loop go on until nothing is held or the limit has passed. UI thread only.
class QuitWait {
public:
    // Held for as long as the work runs; the wait ends when the last hold goes.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();

    private:
        friend class QuitWait;
        explicit Hold(QuitWait *wait) : m_wait(wait) {}
        void release();
        QuitWait *m_wait = nullptr;
    };

    static QuitWait &instance();

    [[nodiscard]] Hold hold();
    int held() const { return m_held; }

    // Runs the event loop until nothing is held, `limit` has passed or `cut` is called; true
    // when nothing is.
    bool drain(std::chrono::milliseconds limit);
    bool draining() const { return m_draining != nullptr; }
    // Ends a running drain now: the user asked again to quit.
    void cut();
    // Whether the last drain ended by a cut.
    bool cutShort() const { return m_cut; }

private:
    void released();

    int m_held = 0;
    bool m_cut = false;
    QEventLoop *m_draining = nullptr;
};

}  // namespace ostrel::platform
