#pragma once
// "Today" comes from a Clock so that due dates and ageing can be tested on a fixed day.
#include <chrono>

namespace base {

struct Date
{
    int year = 0; // 0 = empty date
    int month = 0;
    int day = 0;
    bool empty() const { return year == 0; }
    auto operator<=>(const Date&) const = default;
};

class Clock
{
public:
    virtual ~Clock() = default;
    virtual Date today() const = 0;
    static Clock& system();
};

class FixedClock : public Clock
{
public:
    explicit FixedClock(Date d) : m_date(d) {}
    Date today() const override { return m_date; }
    void set(Date d) { m_date = d; }

private:
    Date m_date;
};

} // namespace base
