/** The statistics charts of the accounts page, drawn as SVG on a fixed geometry that scales to the width. */
import { formatMoney } from "../../../core/api";
import { LINE, PIE, lineMax, lineX, lineY, pieSlices, ringSlice } from "../rules";
import { CHART_COLORS } from "../../../core/theme/fixedColors";

const { grid: GRID, label: LABEL, income: INCOME, expense: EXPENSE } = CHART_COLORS;

export interface Bucket {
  label: string;
  income: number;
  expense: number;
}

export function LineChart({ buckets, empty, ariaLabel }: { buckets: Bucket[]; empty: string; ariaLabel: string }) {
  if (buckets.length === 0) {
    return <div className="flex h-40 items-center justify-center text-sm text-default-500">{empty}</div>;
  }
  const income = buckets.map((b) => b.income);
  const expense = buckets.map((b) => b.expense);
  const max = lineMax(income, expense);
  const n = buckets.length;
  const path = (values: number[]) =>
    values.map((v, i) => `${i === 0 ? "M" : "L"} ${lineX(i, n)} ${lineY(v, max)}`).join(" ");
  return (
    <svg
      viewBox={`0 0 ${LINE.width} ${LINE.height}`}
      className="h-auto w-full"
      role="img"
      aria-label={ariaLabel}
      data-testid="line-chart"
    >
      {[0, 0.25, 0.5, 0.75, 1].map((f) => {
        const y = lineY(max * f, max);
        return (
          <g key={f}>
            <line x1={LINE.left} x2={LINE.right} y1={y} y2={y} stroke={GRID} />
            <text x={40} y={y + 3} textAnchor="end" fontSize={10} fill={LABEL}>
              {Math.round(max * f)}
            </text>
          </g>
        );
      })}
      {buckets.map((b, i) => (
        <text key={b.label + i} x={lineX(i, n)} y={248} textAnchor="middle" fontSize={10} fill={LABEL}>
          {b.label}
        </text>
      ))}
      {(
        [
          [income, INCOME],
          [expense, EXPENSE],
        ] as const
      ).map(([values, colour]) => (
        <g key={colour}>
          <path d={path(values)} fill="none" stroke={colour} strokeWidth={2} />
          {values.map((v, i) => (
            <circle key={i} cx={lineX(i, n)} cy={lineY(v, max)} r={2.5} fill={colour} />
          ))}
        </g>
      ))}
    </svg>
  );
}

export function PieChart({
  slices,
  currency,
  empty,
  ariaLabel,
}: {
  /** `value` sizes the slice; `amount` is the exact figure the legend shows. */
  slices: { name: string; value: number; amount: unknown }[];
  /** The currency of every slice. */
  currency: string | undefined;
  empty: string;
  ariaLabel: string;
}) {
  const parts = pieSlices(slices.map((s) => s.value));
  if (parts.length === 0) {
    return <div className="flex h-40 items-center justify-center text-sm text-default-500">{empty}</div>;
  }
  return (
    <div className="flex flex-wrap items-center gap-4">
      <svg
        viewBox={`0 0 ${PIE.size} ${PIE.size}`}
        className="w-full max-w-[240px]"
        role="img"
        aria-label={ariaLabel}
        data-testid="pie-chart"
      >
        {parts.map((p, i) =>
          p.end > p.start ? <path key={i} d={ringSlice(p.start, p.end)} fill={p.color} fillRule="evenodd" /> : null,
        )}
      </svg>
      <ul className="flex flex-col gap-1 text-sm">
        {slices.map((s, i) => (
          <li key={s.name + i} className="flex items-center gap-2">
            <span className="inline-block h-2.5 w-2.5 rounded-full" style={{ background: parts[i].color }} />
            <span>{s.name}</span>
            <span className="text-default-500">{formatMoney(s.amount, currency)}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
