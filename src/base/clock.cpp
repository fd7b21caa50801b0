#include "base/clock.h"

#include <cstdio>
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

std::string dateText(const Date& d)
{
    if (d.empty())
        return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

Clock& Clock::system()
{
    static SystemClock c;
    return c;
}

} // namespace base
