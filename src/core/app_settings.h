#pragma once

// Settings built into the application, in one place.
namespace AppSettings {
// The shop's API: scheme, host and path prefix. ORDAVIO_API_URL overrides it for local runs and tests.
inline constexpr const char* apiBaseUrl = "https://api.ordavio.com.ar/api";
// This build's number, compared with the one the server announces.
inline constexpr int buildNumber = 3;
// The contract of use that a new business accepts when it registers.
inline constexpr const char* contratoUrl = "https://ordavio.com.ar/contrato-de-uso";
} // namespace AppSettings
