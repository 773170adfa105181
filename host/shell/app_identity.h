// Application identity, fixed at build time.
#pragma once

namespace korvex::host::identity {

inline constexpr char kIdentifier[] = "com.korvex.finance";
inline constexpr char kProductName[] = "Korvex Finance";
inline constexpr char kVersion[] = "0.1.5";
inline constexpr char kDeepLinkScheme[] = "korvex-finance";

// The client's files are served under this scheme and host, so the page's
// origin is korvex-app://finance.
inline constexpr char kAppScheme[] = "korvex-app";
inline constexpr char kAppHost[] = "finance";
inline constexpr char kAppOrigin[] = "korvex-app://finance";
inline constexpr char kStartPath[] = "/index.html";

inline constexpr char kMainWindowLabel[] = "main";
inline constexpr char kMainWindowTitle[] = "Korvex Finance — 多账户结算 · 现金流 · 财务核算";

// Port of the client's development server.
inline constexpr int kDevServerPort = 5111;

}  // namespace korvex::host::identity
