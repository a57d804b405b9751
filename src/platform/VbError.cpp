#include "VbError.h"

namespace vb {

Error::Error(int number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

void raise(int number, const QString &description)
{
    throw Error(number, description);
}

bool ResumeNext::step(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const Error &e) {
        m_lastError = e.number();
        m_lastDescription = e.description();
    } catch (const std::exception &e) {
        // Anything else that escapes a step counts as an unspecified failure of that step.
        m_lastError = 5;
        m_lastDescription = QString::fromLocal8Bit(e.what());
    }
    return false;
}

} // namespace vb
