#pragma once
// A read-only view of the platform registry with the three classic calls. On Windows it is the
// real registry; elsewhere a stand-in reads values from a file in the registry editor's export
// format (system-wide /etc/wrenpad/registry.reg; a missing file is an empty registry).
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace registry {

using HKEY = quint32;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr quint32 KEY_READ = 0x20019u;
constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_MORE_DATA = 234;

enum ValueType : quint32 { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4, REG_MULTI_SZ = 7 };

long RegOpenKeyExA(HKEY root, const QByteArray &subKey, quint32 options, quint32 samDesired, HKEY *result);
// data: a buffer of *cbData bytes in; *cbData: the value's size in bytes out.
long RegQueryValueExA(HKEY key, const QByteArray &valueName, quint32 *reserved, quint32 *type,
                      char *data, quint32 *cbData);
long RegCloseKey(HKEY key);

// The stand-in's file; tests point it elsewhere.
void setRegistryFile(const QString &path);
QString registryFile();
// The access mask a still-open key, or the last key opened, was opened with.
quint32 lastOpenAccessMask();
// The full path of the last key opened ("HKEY_LOCAL_MACHINE\\SOFTWARE\\..."), as it was asked for.
QString lastOpenedKey();

// A text value (REG_SZ or REG_EXPAND_SZ), read-only, without its terminating NUL.
std::optional<QString> readString(HKEY root, const QString &key, const QString &value);

} // namespace registry
