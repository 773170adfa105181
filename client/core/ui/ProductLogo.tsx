/** The Korvex mark; it takes the current text colour. */
export function ProductLogo({ size = 28 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 48 48" aria-hidden="true">
      <path d="M14 10h6v11.2L30.4 10H38L26.6 22.3 38.5 38h-7.4l-8.6-11.6L20 29.1V38h-6z" fill="currentColor" />
    </svg>
  );
}
