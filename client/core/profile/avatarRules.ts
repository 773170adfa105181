/** What the avatar dialog takes: one PNG or JPEG of at most 2 MiB. */
export const MAX_AVATAR_BYTES = 2 * 1024 * 1024;

export function acceptsAvatarFile(file: { type: string; size: number; name: string }): boolean {
  const typeOk = file.type === "image/png" || file.type === "image/jpeg" || /\.(png|jpe?g)$/i.test(file.name);
  return typeOk && file.size <= MAX_AVATAR_BYTES;
}

const PRESET_SERVICE = "https://api.dicebear.com/9.x";

/** The two preset sets of 30 pictures from the outside avatar service. */
export const PRESET_SETS: ReadonlyArray<{ key: string; label: string; urls: string[] }> = [
  {
    key: "people",
    label: "人物",
    urls: Array.from({ length: 30 }, (_, i) => `${PRESET_SERVICE}/personas/svg?seed=korvex-${i + 1}`),
  },
  {
    key: "abstract",
    label: "抽象",
    urls: Array.from({ length: 30 }, (_, i) => `${PRESET_SERVICE}/shapes/svg?seed=korvex-${i + 1}`),
  },
];
