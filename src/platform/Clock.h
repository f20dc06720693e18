#pragma once

#include <QDate>
#include <QString>

namespace vesklar::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

// The locale's short date; a text longer than the 10 characters a record holds is written
// yyyy-MM-dd instead of being cut.
QString shortDateText(const QDate& date);

} // namespace vesklar::platform
