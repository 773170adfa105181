import { heroui } from "@heroui/theme";
import type { Config } from "tailwindcss";
import { heroUiColors } from "./core/theme/colors";

// HeroUI gets the very colour set that the product theme writes at run time, so
// the first paint and every widget variant (flat, bordered, …) use our shades.
export default {
  content: [
    "./index.html",
    "./core/**/*.{ts,tsx}",
    "./modules/**/*.{ts,tsx}",
    "./node_modules/@heroui/theme/dist/**/*.{js,mjs}",
  ],
  darkMode: "class",
  theme: {
    extend: {
      colors: {
        product: {
          identity: "var(--product-identity)",
          tint: "var(--product-tint)",
          action: "var(--product-action)",
          ink: "var(--product-ink)",
          canvas: "var(--product-canvas)",
          surface: "var(--product-surface)",
          border: "var(--product-border)",
        },
      },
    },
  },
  plugins: [
    heroui({
      defaultTheme: "light",
      themes: {
        light: { colors: heroUiColors("finance", "light") },
        dark: { colors: heroUiColors("finance", "dark") },
      },
    }),
  ],
} satisfies Config;
