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
    bool Opens = false;
    bool Reads = false;
    std::uint32_t Type = 0;
    std::uint32_t ReportedSize = 0;
    std::string Data;
};

RegistryAnswer DrawAnswer(FuzzedDataProvider& bytes)
{
    RegistryAnswer answer;
    answer.Opens = bytes.ConsumeBool();
    answer.Reads = bytes.ConsumeBool();
    answer.Type = bytes.ConsumeBool() ? bytes.ConsumeIntegralInRange<std::uint32_t>(0, 5)
                                      : bytes.ConsumeIntegral<std::uint32_t>();
    answer.Data = bytes.ConsumeRandomLengthString(1100);
    // Mostly the data's true size; sometimes any size at all.
    answer.ReportedSize = bytes.ConsumeBool() ? static_cast<std::uint32_t>(answer.Data.size())
                                              : bytes.ConsumeIntegralInRange<std::uint32_t>(0, 4096);
    return answer;
}

// A registry with one answer per lookup, in order, and bookkeeping of keys.
class FuzzPlatform : public SysInfoPlatform {
public:
    std::vector<RegistryAnswer> Answers;
    std::size_t Lookups = 0;
    std::set<KeyHandle> OpenKeys;
    KeyHandle NextKey = 1;
    int BadCloses = 0;
    bool PlainFile = false;
    bool StartWorks = false;
    int Starts = 0;
    int SuccessfulStarts = 0;
    int Messages = 0;

    std::optional<KeyHandle> openKey(RegistryRoot root, const std::string&, std::uint32_t accessMask) override
    {
        Check(root == LocalMachineRoot, "a lookup outside HKEY_LOCAL_MACHINE");
        Check(accessMask == KeyReadAccess, "a key opened with more than read access");
        m_current = Lookups < Answers.size() ? &Answers[Lookups] : nullptr;
        ++Lookups;
        if (!m_current || !m_current->Opens)
            return std::nullopt;
        OpenKeys.insert(NextKey);
        return NextKey++;
    }

    bool queryValue(KeyHandle key, const std::string&, std::span<char> buffer, std::uint32_t& type,
                    std::uint32_t& size) override
    {
        Check(OpenKeys.count(key) == 1, "read from a key that is not open");
        Check(buffer.size() == RegistryValueBufferSize, "buffer is not 1024 bytes");
        Check(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 0; }), "buffer not zero-filled");
        if (!m_current->Reads)
            return false;
        std::copy_n(m_current->Data.begin(), std::min(m_current->Data.size(), buffer.size()), buffer.begin());
        type = m_current->Type;
        size = m_current->ReportedSize;
        return true;
    }

    void closeKey(KeyHandle key) override { BadCloses += OpenKeys.erase(key) == 1 ? 0 : 1; }
    bool isPlainFile(const std::string&) override { return PlainFile; }
    bool startProcess(const std::string&) override
    {
        ++Starts;
        SuccessfulStarts += StartWorks ? 1 : 0;
        return StartWorks;
    }
    void showMessage(const std::string& text) override
    {
        Check(text == SysInfoUnavailableMessage, "another message than the one");
        ++Messages;
    }

private:
    const RegistryAnswer* m_current = nullptr;
};

// What GetKeyValue must make of one answer, with keyVal coming in as given.
void CheckOneLookup(const RegistryAnswer& answer, const std::string& incoming)
{
    FuzzPlatform platform;
    platform.Answers.push_back(answer);
    std::string keyVal = incoming;
    bool result = false;
    bool threw = false;
    try {
        result = GetKeyValue(platform, LocalMachineRoot, ToolPathKey, ToolPathValue, keyVal);
    } catch (const EmptyRegistryValue&) {
        threw = true;
    }
    Check(platform.OpenKeys.empty() && platform.BadCloses == 0, "a key left open or closed twice");

    const bool readable = answer.Opens && answer.Reads && answer.ReportedSize <= RegistryValueBufferSize;
    if (!readable) {
        Check(!threw && !result && keyVal.empty(), "a failed lookup gave a value");
        return;
    }
    if (answer.ReportedSize == 0) {
        Check(threw, "a value of size 0 raised no error");
        return;
    }
    Check(!threw && result, "a readable value failed");

    // The first n bytes of the zero-filled buffer, one trailing NUL dropped.
    std::string text(answer.ReportedSize, '\0');
    std::copy_n(answer.Data.begin(), std::min<std::size_t>(answer.Data.size(), text.size()), text.begin());
    if (text.back() == '\0')
        text.pop_back();

    if (answer.Type == RegistryStringType) {
        Check(keyVal == text, "a string value did not come back as it was stored");
    } else if (answer.Type == RegistryDwordType) {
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
    platform.Answers = {first, second};
    platform.PlainFile = bytes.ConsumeBool();
    platform.StartWorks = bytes.ConsumeBool();
    StartSysInfo(platform);
    Check(platform.OpenKeys.empty() && platform.BadCloses == 0, "the launcher left a key open");
    Check(platform.Lookups <= 2 && platform.Starts <= 1, "more than two lookups or one start");
    Check((platform.SuccessfulStarts == 1 && platform.Messages == 0)
              || (platform.SuccessfulStarts == 0 && platform.Messages == 1),
          "a click neither started the tool nor showed the one message");
    return 0;
}
