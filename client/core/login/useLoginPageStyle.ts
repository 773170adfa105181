import { useEffect } from "react";

export const LOGIN_PAGE_STYLE_ID = "korvex-auth-loginpage-style";

const LOGIN_PAGE_CSS = `
body { overflow: hidden; }
@keyframes korvex-sso-pulse {
  0%, 100% { transform: scale(1); }
  50% { transform: scale(0.92); }
}
.korvex-sso-pending { animation: korvex-sso-pulse 1s ease-in-out infinite; }
`;

/** The sign-in page's own style element: added once while shown, removed when it closes. */
export function useLoginPageStyle(): void {
  useEffect(() => {
    let style = document.getElementById(LOGIN_PAGE_STYLE_ID);
    if (!style) {
      style = document.createElement("style");
      style.id = LOGIN_PAGE_STYLE_ID;
      style.textContent = LOGIN_PAGE_CSS;
      document.head.appendChild(style);
    }
    return () => {
      document.getElementById(LOGIN_PAGE_STYLE_ID)?.remove();
    };
  }, []);
}
