#pragma once

// Starts the platform's system information tool, or tells the user that it
// is unavailable.
void StartSysInfo();
