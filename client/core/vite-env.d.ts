/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Origin of the Finance API server, fixed at build time; empty means the page's own origin. */
  readonly VITE_FINANCE_API_ORIGIN: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
