import type { ReactNode } from "react";
import type { ThemePreference } from "./themePreference";
import { useThemePreference } from "./useThemePreference";

const ICON_PROPS = {
  width: 16,
  height: 16,
  viewBox: "0 0 24 24",
  fill: "none",
  stroke: "currentColor",
  strokeWidth: 1.8,
  "aria-hidden": true,
} as const;

// These labels are fixed texts in every language.
const OPTIONS: ReadonlyArray<{ value: ThemePreference; label: string; icon: ReactNode }> = [
  {
    value: "light",
    label: "浅色",
    icon: (
      <svg {...ICON_PROPS}>
        <circle cx="12" cy="12" r="4" />
        <path d="M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4" />
      </svg>
    ),
  },
  {
    value: "dark",
    label: "深色",
    icon: (
      <svg {...ICON_PROPS}>
        <path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z" />
      </svg>
    ),
  },
  {
    value: "auto",
    label: "跟随系统",
    icon: (
      <svg {...ICON_PROPS}>
        <rect x="3" y="4" width="18" height="12" rx="2" />
        <path d="M8 20h8M12 16v4" />
      </svg>
    ),
  },
];

/** The top bar's theme switch: three options, the chosen one in the product action colour. */
export function ThemeSwitch() {
  const { preference, setPreference } = useThemePreference();
  return (
    <div role="radiogroup" aria-label="主题" className="flex items-center gap-0.5 rounded-full bg-default-100 p-0.5">
      {OPTIONS.map((o) => {
        const active = o.value === preference;
        return (
          <button
            key={o.value}
            type="button"
            role="radio"
            aria-checked={active}
            aria-label={o.label}
            title={o.label}
            onClick={() => setPreference(o.value)}
            className={`flex h-7 w-7 items-center justify-center rounded-full transition-colors ${
              active ? "bg-product-action text-primary-foreground" : "text-default-500 hover:text-foreground"
            }`}
          >
            {o.icon}
          </button>
        );
      })}
    </div>
  );
}
