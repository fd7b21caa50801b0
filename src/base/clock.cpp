/*
 * Supplies one static system clock whose today() reads the local calendar date at each call.
 */
#include "base/clock.h"

#include <ctime>

namespace base {

namespace {
class SystemClock : public Clock
{
public:
    Date today() const override
    {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    }
};
} // namespace

Clock& Clock::system()
{
    static SystemClock c;
    return c;
}

} // namespace base
