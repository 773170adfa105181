/**
 * Exact amounts for every place that adds, compares or shows money.
 *
 * An amount is a bigint count of cents (fen): 1.23 is 123n. Texts and numbers
 * are read from their decimal form, never through binary arithmetic, so
 * 0.1 + 0.2 is 0.30 and "1.005" is 1.01 (extra decimals round half away from
 * zero, as the server's fixed-point type does). Numbers are read by their
 * shortest decimal form (what JSON and `String` write).
 */

/** What "no value" shows as in every table and total. */
export const EMPTY_MARK = "—";

/** Cents: an exact amount in hundredths of the currency unit. */
export type Cents = bigint;

/** An exact decimal: `units` × 10^-`scale`. */
export interface Decimal {
  units: bigint;
  scale: number;
}

const PLAIN = /^([+-]?)(\d*)(?:\.(\d*))?$/;

/** The decimal text of a finite number, plain (no exponent) where the number allows. */
function numberText(n: number): string | undefined {
  if (!Number.isFinite(n)) return undefined;
  const text = String(n);
  if (!/e/i.test(text)) return text;
  // Very large numbers are whole; very small ones round away below a cent anyway.
  if (Math.abs(n) >= 1) return BigInt(n).toString();
  return n.toFixed(20);
}

/** Reads "[+-]digits[.digits]"; none when it is not that. */
function readPlain(text: string): Decimal | undefined {
  const m = PLAIN.exec(text);
  if (!m) return undefined;
  const [, sign, intPart, frac = ""] = m;
  if (intPart === "" && frac === "") return undefined;
  const digits = BigInt((intPart || "0") + frac);
  return { units: sign === "-" ? -digits : digits, scale: frac.length };
}

/**
 * The exact value of a number or a numeric text: "," separators are dropped,
 * a text wrapped whole in round brackets is negative ("(12.50)" is -12.50),
 * exponent texts ("1e3") read as the number they name. None for blank, other
 * texts, non-finite numbers and any other value.
 */
export function readDecimal(value: unknown): Decimal | undefined {
  if (typeof value === "bigint") return { units: value, scale: 0 };
  if (typeof value === "number") {
    const text = numberText(value);
    return text === undefined ? undefined : readPlain(text);
  }
  if (typeof value !== "string") return undefined;
  let text = value.trim().replace(/,/g, "");
  if (text === "") return undefined;
  let negative = false;
  const bracketed = /^\((.*)\)$/.exec(text);
  if (bracketed) {
    negative = true;
    text = bracketed[1].trim();
    if (text === "") return undefined;
  }
  let dec = readPlain(text);
  if (dec === undefined) {
    // Exponent and other forms the standard number reading accepts ("1e3", "0x10" is refused below).
    if (!/^[+-]?(\d+\.?\d*|\.\d+)e[+-]?\d+$/i.test(text)) return undefined;
    const plain = numberText(Number(text));
    dec = plain === undefined ? undefined : readPlain(plain);
    if (dec === undefined) return undefined;
  }
  return negative ? { units: -dec.units, scale: dec.scale } : dec;
}

/** `dec` at `decimals` places, rounded half away from zero (a count of 10^-decimals). */
export function roundDecimal(dec: Decimal, decimals: number): bigint {
  if (dec.scale <= decimals) return dec.units * 10n ** BigInt(decimals - dec.scale);
  const divisor = 10n ** BigInt(dec.scale - decimals);
  const abs = dec.units < 0n ? -dec.units : dec.units;
  let q = abs / divisor;
  if ((abs % divisor) * 2n >= divisor) q += 1n;
  return dec.units < 0n ? -q : q;
}

/** Cents of a number or numeric text (see `readDecimal`); none when unreadable. */
export function parseMoney(value: unknown): Cents | undefined {
  const dec = readDecimal(value);
  return dec === undefined ? undefined : roundDecimal(dec, 2);
}

/** Cents of a value where an unreadable or empty value counts 0. */
export function toCents(value: unknown): Cents {
  return parseMoney(value) ?? 0n;
}

/** The exact sum of amounts given as cents, numbers or numeric texts (unreadable ones count 0). */
export function sumMoney(values: Iterable<unknown>): Cents {
  let sum = 0n;
  for (const v of values) sum += typeof v === "bigint" ? v : toCents(v);
  return sum;
}

/** a + b. */
export const addMoney = (a: Cents, b: Cents): Cents => a + b;

/** a − b. */
export const subtractMoney = (a: Cents, b: Cents): Cents => a - b;

/** -1, 0 or 1 as a is below, equal to or above b. */
export const compareMoney = (a: Cents, b: Cents): -1 | 0 | 1 => (a < b ? -1 : a > b ? 1 : 0);

/** |a|. */
export const absMoney = (a: Cents): Cents => (a < 0n ? -a : a);

/** Plain decimal text of `units` × 10^-`decimals` with exactly `decimals` places ("-1234.50"). */
function fixedText(units: bigint, decimals: number): string {
  const negative = units < 0n;
  const digits = (negative ? -units : units).toString().padStart(decimals + 1, "0");
  const body = decimals === 0 ? digits : `${digits.slice(0, -decimals)}.${digits.slice(-decimals)}`;
  return negative ? `-${body}` : body;
}

/**
 * Cents as the shortest plain decimal text, for an input field or a request:
 * 4000n is "40", 1550n is "15.5", -1n is "-0.01".
 */
export function centsText(c: Cents): string {
  const text = fixedText(c, 2);
  return text.replace(/\.?0+$/, "");
}

/** Cents as a JSON number (exact for every amount below 2^53 cents, about 90 trillion). */
export function centsNumber(c: Cents): number {
  return Number(centsText(c));
}

function groupThousands(fixed: string): string {
  const [intPart, fracPart] = fixed.split(".");
  const grouped = intPart.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  return fracPart === undefined ? grouped : `${grouped}.${fracPart}`;
}

/** Prefixes of the currencies the product knows; any other code is written as the code and a blank. */
export const CURRENCY_PREFIX: Readonly<Record<string, string>> = {
  CNY: "¥",
  USD: "$",
  EUR: "€",
  GBP: "£",
  JPY: "¥",
  CAD: "CA$",
  AUD: "A$",
  MXN: "MX$",
};

function currencyPrefix(code: string | undefined | null): string {
  if (!code) return "";
  return CURRENCY_PREFIX[code] ?? `${code} `;
}

/**
 * Money as shown: currency prefix, "," grouping, 2 decimals (0 for JPY),
 * rounded half away from zero, negatives in round brackets; "—" when the value
 * does not read. Cents (a bigint) are taken as cents; numbers and texts as
 * currency units.
 */
export function formatMoneyValue(value: unknown, currency?: string | null): string {
  const dec = typeof value === "bigint" ? { units: value, scale: 2 } : readDecimal(value);
  if (dec === undefined) return EMPTY_MARK;
  const decimals = currency === "JPY" ? 0 : 2;
  const rounded = roundDecimal(dec, decimals);
  const digits = groupThousands(fixedText(absMoney(rounded), decimals));
  const text = currencyPrefix(currency) + digits;
  return dec.units < 0n ? `(${text})` : text;
}

/** A number with "," grouping and exactly `decimals` decimals (half away from zero); negatives keep "-". */
export function formatDecimalValue(value: unknown, decimals = 0): string {
  const dec = readDecimal(value);
  if (dec === undefined) return EMPTY_MARK;
  const places = Math.max(0, Math.floor(decimals));
  const rounded = roundDecimal(dec, places);
  const digits = groupThousands(fixedText(absMoney(rounded), places));
  return dec.units < 0n ? `-${digits}` : digits;
}
