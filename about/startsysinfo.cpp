#include "about/startsysinfo.h"

#include "about/sysinfo/sysinfolauncher.h"
#include "common/messagebox.h"

#ifdef _WIN32
#include "about/sysinfo/windowsplatform.h"
using NativeSysInfoPlatform = WindowsSysInfoPlatform;
#else
#include "about/sysinfo/linuxplatform.h"
using NativeSysInfoPlatform = LinuxSysInfoPlatform;
#endif

#include <QString>

namespace {

// This system's registry, files and processes, with the program's own
// message box.
class AppSysInfoPlatform final : public NativeSysInfoPlatform {
public:
    void showMessage(const std::string& text) override { ShowMessage(QString::fromLocal8Bit(text)); }
};

} // namespace

void StartSysInfo()
{
    AppSysInfoPlatform platform;
    StartSysInfo(platform);
}
