#pragma once

// Settings built into the application, in one place.
namespace AppSettings {
// The shop's API: scheme, host and path prefix. ORDAVIO_API_URL overrides it for local runs and tests.
inline constexpr const char* apiBaseUrl = "https://api.ordavio.com.ar/api";
// This build's number, compared with the one the server announces.
inline constexpr int buildNumber = 3;
// The contract of use that a new business accepts when it registers.
inline constexpr const char* contratoUrl = "https://ordavio.com.ar/contrato-de-uso";
// The realtime server's application key (23 lower-case letters and digits). Not a secret: it only
// names the application in the connection address; channels are signed by the API.
inline constexpr const char* realtimeAppKey = "ordaviopos7k2m9x4q1w8e5";
} // namespace AppSettings
