// Fuzzes the registry reading of the system information launcher over a
// registry whose answers (opens, types, sizes, bytes) come from the input,
// and checks what GetKeyValue and the launcher make of them.
#include "about/sysinfo/sysinfolauncher.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "launcher invariant broken: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

struct RegistryAnswer {
    bool opens = false;
    bool reads = false;
    std::uint32_t type = 0;
    std::uint32_t reportedSize = 0;
    std::string data;
};

RegistryAnswer DrawAnswer(FuzzedDataProvider& bytes)
{
    RegistryAnswer answer;
    answer.opens = bytes.ConsumeBool();
    answer.reads = bytes.ConsumeBool();
    answer.type = bytes.ConsumeBool() ? bytes.ConsumeIntegralInRange<std::uint32_t>(0, 5)
                                      : bytes.ConsumeIntegral<std::uint32_t>();
    answer.data = bytes.ConsumeRandomLengthString(1100);
    // Mostly the data's true size; sometimes any size at all.
    answer.reportedSize = bytes.ConsumeBool() ? static_cast<std::uint32_t>(answer.data.size())
                                              : bytes.ConsumeIntegralInRange<std::uint32_t>(0, 4096);
    return answer;
}

// A registry with one answer per lookup, in order, and bookkeeping of keys.
class FuzzPlatform : public SysInfoPlatform {
public:
    std::vector<RegistryAnswer> answers;
    std::size_t lookups = 0;
    std::set<KeyHandle> openKeys;
    KeyHandle nextKey = 1;
    int badCloses = 0;
    bool plainFile = false;
    bool startWorks = false;
    int starts = 0;
    int successfulStarts = 0;
    int messages = 0;

    std::optional<KeyHandle> openKey(RegistryRoot root, const std::string&, std::uint32_t accessMask) override
    {
        Check(root == LocalMachineRoot, "a lookup outside HKEY_LOCAL_MACHINE");
        Check(accessMask == KeyReadAccess, "a key opened with more than read access");
        current = lookups < answers.size() ? &answers[lookups] : nullptr;
        ++lookups;
        if (!current || !current->opens)
            return std::nullopt;
        openKeys.insert(nextKey);
        return nextKey++;
    }

    bool queryValue(KeyHandle key, const std::string&, std::span<char> buffer, std::uint32_t& type,
                    std::uint32_t& size) override
    {
        Check(openKeys.count(key) == 1, "read from a key that is not open");
        Check(buffer.size() == RegistryValueBufferSize, "buffer is not 1024 bytes");
        Check(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 0; }), "buffer not zero-filled");
        if (!current->reads)
            return false;
        std::copy_n(current->data.begin(), std::min(current->data.size(), buffer.size()), buffer.begin());
        type = current->type;
        size = current->reportedSize;
        return true;
    }

    void closeKey(KeyHandle key) override { badCloses += openKeys.erase(key) == 1 ? 0 : 1; }
    bool isPlainFile(const std::string&) override { return plainFile; }
    bool startProcess(const std::string&) override
    {
        ++starts;
        successfulStarts += startWorks ? 1 : 0;
        return startWorks;
    }
    void showMessage(const std::string& text) override
    {
        Check(text == SysInfoUnavailableMessage, "another message than the one");
        ++messages;
    }

private:
    const RegistryAnswer* current = nullptr;
};

// What GetKeyValue must make of one answer, with keyVal coming in as given.
void CheckOneLookup(const RegistryAnswer& answer, const std::string& incoming)
{
    FuzzPlatform platform;
    platform.answers.push_back(answer);
    std::string keyVal = incoming;
    bool result = false;
    bool threw = false;
    try {
        result = GetKeyValue(platform, LocalMachineRoot, ToolPathKey, ToolPathValue, keyVal);
    } catch (const EmptyRegistryValue&) {
        threw = true;
    }
    Check(platform.openKeys.empty() && platform.badCloses == 0, "a key left open or closed twice");

    const bool readable = answer.opens && answer.reads && answer.reportedSize <= RegistryValueBufferSize;
    if (!readable) {
        Check(!threw && !result && keyVal.empty(), "a failed lookup gave a value");
        return;
    }
    if (answer.reportedSize == 0) {
        Check(threw, "a value of size 0 raised no error");
        return;
    }
    Check(!threw && result, "a readable value failed");

    // The first n bytes of the zero-filled buffer, one trailing NUL dropped.
    std::string text(answer.reportedSize, '\0');
    std::copy_n(answer.data.begin(), std::min<std::size_t>(answer.data.size(), text.size()), text.begin());
    if (text.back() == '\0')
        text.pop_back();

    if (answer.type == RegistryStringType) {
        Check(keyVal == text, "a string value did not come back as it was stored");
    } else if (answer.type == RegistryDwordType) {
        std::string expected = "&h" + incoming;
        static const char digits[] = "0123456789ABCDEF";
        for (auto byte = text.rbegin(); byte != text.rend(); ++byte) {
            const auto value = static_cast<unsigned char>(*byte);
            if (value >= 16)
                expected += digits[value / 16];
            expected += digits[value % 16];
        }
        Check(keyVal == expected, "a number did not give its &h text");
    } else {
        Check(keyVal == incoming, "another type changed the text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider bytes(data, size);
    const std::string incoming = bytes.ConsumeBool() ? std::string() : bytes.ConsumeRandomLengthString(64);
    const RegistryAnswer first = DrawAnswer(bytes);
    const RegistryAnswer second = DrawAnswer(bytes);
    CheckOneLookup(first, incoming);

    // The whole launcher over the same registry: one click ends either in a
    // started tool or in exactly one message, and leaves no key open.
    FuzzPlatform platform;
    platform.answers = {first, second};
    platform.plainFile = bytes.ConsumeBool();
    platform.startWorks = bytes.ConsumeBool();
    StartSysInfo(platform);
    Check(platform.openKeys.empty() && platform.badCloses == 0, "the launcher left a key open");
    Check(platform.lookups <= 2 && platform.starts <= 1, "more than two lookups or one start");
    Check((platform.successfulStarts == 1 && platform.messages == 0)
              || (platform.successfulStarts == 0 && platform.messages == 1),
          "a click neither started the tool nor showed the one message");
    return 0;
}
