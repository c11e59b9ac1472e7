#include "about/sysinfo/sysinfolauncher.h"

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

namespace {

// Closes an open registry key when it goes out of scope, so that no way out
// of GetKeyValue, the thrown error included, leaves the key open.
class OpenRegistryKey {
public:
    OpenRegistryKey(SysInfoPlatform& platform, SysInfoPlatform::KeyHandle key)
        : m_platform(platform)
        , m_key(key)
    {
    }
    ~OpenRegistryKey() { m_platform.closeKey(m_key); }
    OpenRegistryKey(const OpenRegistryKey&) = delete;
    OpenRegistryKey& operator=(const OpenRegistryKey&) = delete;

    SysInfoPlatform::KeyHandle handle() const { return m_key; }

private:
    SysInfoPlatform& m_platform;
    SysInfoPlatform::KeyHandle m_key;
};

// Upper-case hexadecimal digits of one byte without leading zeros: 0 gives
// "0", 10 gives "A", 255 gives "FF".
std::string HexDigits(unsigned char byte)
{
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    if (byte >= 16) {
        text += digits[byte / 16];
    }
    text += digits[byte % 16];
    return text;
}

} // namespace

bool GetKeyValue(SysInfoPlatform& platform, RegistryRoot keyRoot, const std::string& keyName,
                 const std::string& subKeyRef, std::string& keyVal)
{
    const std::optional<SysInfoPlatform::KeyHandle> handle = platform.openKey(keyRoot, keyName, KeyReadAccess);
    if (!handle) {
        keyVal.clear();
        return false;
    }
    const OpenRegistryKey key(platform, *handle);

    std::array<char, RegistryValueBufferSize> buffer{};
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    // A size beyond the buffer would be data that was never read into it.
    if (!platform.queryValue(key.handle(), subKeyRef, buffer, type, size) || size > buffer.size()) {
        keyVal.clear();
        return false;
    }
    if (size == 0) {
        throw EmptyRegistryValue();
    }

    // One trailing NUL is the string's terminator; only the last byte is
    // looked at, so data ending in two NULs keeps one.
    std::string text(buffer.data(), size);
    if (text.back() == '\0') {
        text.pop_back();
    }

    switch (type) {
    case RegistryStringType:
        keyVal = text;
        break;
    case RegistryDwordType:
        // The bytes are stored least significant first; the digits are
        // written most significant first, each byte without leading zeros.
        // The text stays in this "&h" form; no caller relies on it.
        for (auto byte = text.rbegin(); byte != text.rend(); ++byte) {
            keyVal += HexDigits(static_cast<unsigned char>(*byte));
        }
        keyVal.insert(0, "&h");
        break;
    default:
        break;
    }
    return true;
}

void StartSysInfo(SysInfoPlatform& platform)
{
    // Every failure on the way, an error raised inside a lookup included,
    // ends in the one message below.
    try {
        std::string keyVal;
        if (GetKeyValue(platform, LocalMachineRoot, ToolPathKey, ToolPathValue, keyVal)) {
            if (platform.startProcess(keyVal)) {
                return;
            }
        } else if (GetKeyValue(platform, LocalMachineRoot, ToolFolderKey, ToolFolderValue, keyVal)) {
            // The folder text is used as it is: one ending in a backslash
            // gives two in a row.
            const std::string program = keyVal + ToolFileName;
            if (platform.isPlainFile(program) && platform.startProcess(program)) {
                return;
            }
        }
    } catch (const std::exception&) {
    }
    platform.showMessage(SysInfoUnavailableMessage);
}
