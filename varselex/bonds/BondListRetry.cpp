/*
 * Repeats the bond list download on a worker thread until the table has entries or the object is
 * destroyed. Each round waits a full period first, then checks the table, downloads and checks
 * again. The mutex guards only the stopping flag, which ends the wait at once and, through
 * Stopped, a transfer under way.
 */
#include "varselex/bonds/BondListRetry.h"

#include "tesselcore/runtime/LogRecord.h"
#include "varselex/bonds/BondTable.h"

#include <atomic>
#include <exception>
#include <sstream>

namespace norvane::tessel::test {

namespace {

std::atomic<std::chrono::milliseconds::rep> g_period{std::chrono::milliseconds(std::chrono::minutes(1)).count()};

}  // namespace

// The period is read at construction, so a later SetPeriod leaves this object's pace alone.
BondListRetry::BondListRetry(std::function<void()> arrived)
    : arrived_(std::move(arrived)), thread_([this, period = GetPeriod()] { Run(period); })
{
}

BondListRetry::~BondListRetry()
{
    {
        // Set under the mutex, so that the wait cannot miss it between testing the flag and
        // sleeping.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void BondListRetry::SetPeriod(std::chrono::milliseconds period)
{
    g_period = period.count();
}

std::chrono::milliseconds BondListRetry::GetPeriod()
{
    return std::chrono::milliseconds(g_period.load());
}

bool BondListRetry::Stopped()
{
    const std::lock_guard lock(mutex_);
    return stopping_;
}

void BondListRetry::Run(std::chrono::milliseconds period)
{
    std::ostringstream seconds;
    seconds << std::chrono::duration<double>(period).count();
    TESSEL_LOG(Info) << "The session has no bond list: it is fetched again every " << seconds.str()
                     << " s until one arrives.";
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, period, [this] { return stopping_; })) {
                return;
            }
        }
        // The table was filled meanwhile by another download: the thread ends without calling
        // arrived.
        if (!BondTable::Empty()) {
            return;
        }
        // An exception that left the thread's function would end the process; caught here, it
        // costs one round.
        try {
            BondTable::Download([this] { return Stopped(); });
        } catch (const std::exception& failure) {
            TESSEL_LOG(Error) << "The bond list download failed: " << failure.what();
        }
        if (!BondTable::Empty() && !Stopped()) {
            arrived_();
            return;
        }
    }
}

}  // namespace norvane::tessel::test
