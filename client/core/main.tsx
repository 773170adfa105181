import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { setProductId } from "./auth/productScope";
import { initI18n } from "./i18n/i18n";
import { applyProductTheme } from "./theme/productTheme";
import { startThemeFollowing } from "./theme/themePreference";
import "./styles/index.css";

applyProductTheme("finance");
setProductId("finance");
document.title = "Korvex Finance — 多账户结算 · 现金流 · 财务核算";
startThemeFollowing();
void initI18n();

const container = document.getElementById("root");
if (!container) throw new Error("missing #root");
createRoot(container).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
