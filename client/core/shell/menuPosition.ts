/** Where a rail menu stands beside its group button. */
export interface MenuPlacement {
  left: number;
  width: number;
  maxHeight: number;
  top?: number;
  bottom?: number;
}

export const RAIL_WIDTH = 72;
const GAP = 6;
const WIDTH = 208;
const EDGE = 8;

/**
 * 6 px right of the rail, 208 px wide, at most 70% of the window high; a
 * button in the lower half anchors the menu's bottom to its bottom, else its
 * top to its top; at least 8 px from the window's edge.
 */
export function menuPlacement(button: { top: number; bottom: number }, windowHeight: number): MenuPlacement {
  const maxHeight = Math.floor(windowHeight * 0.7);
  const base = { left: RAIL_WIDTH + GAP, width: WIDTH, maxHeight };
  if (button.top > windowHeight / 2) {
    return { ...base, bottom: Math.max(EDGE, windowHeight - button.bottom) };
  }
  return { ...base, top: Math.max(EDGE, button.top) };
}
