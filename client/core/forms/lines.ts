/** Line list operations of the master-detail form. */
export function removeLineAt<T>(lines: readonly T[], index: number): T[] {
  return lines.filter((_, i) => i !== index);
}

export function appendLine<T>(lines: readonly T[], line: T): T[] {
  return [...lines, line];
}
