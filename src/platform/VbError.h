#pragma once
// The error model: an error carries a number (the numbers users of the classic toolkit know),
// and handlers run their steps either in continue-on-error mode or let errors pass to the caller.
#include <QString>
#include <exception>
#include <functional>

namespace vb {

// Error numbers used across the program.
enum ErrorNumber : int {
    ErrOverflow = 6,
    ErrFileNotFound = 53,
    ErrDiskFull = 61,
    ErrPermissionDenied = 70,
    ErrPathFileAccess = 75,
    ErrObjectNotSet = 91,
    ErrInvalidPropertyValue = 380,
    ErrNoSuchMember = 438,
    ErrNotRtf = 32002,
    ErrCancel = 32755,
};

class Error : public std::exception {
public:
    Error(int number, QString description);
    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

[[noreturn]] void raise(int number, const QString &description);

// Continue-on-error mode: each step that fails is skipped and its number recorded.
// lastError() is 0 when the handler starts and is not cleared between steps.
class ResumeNext {
public:
    // Runs one step; returns true when it succeeded.
    bool step(const std::function<void()> &fn);
    int lastError() const { return m_lastError; }
    const QString &lastDescription() const { return m_lastDescription; }

private:
    int m_lastError = 0;
    QString m_lastDescription;
};

} // namespace vb
