/**
 * Release tiers: how urgently the release train asks for an upgrade of this
 * application, compared with the running version.
 */

export interface ReleaseComponent {
  component: string;
  componentType?: string;
  version: string;
  minVersion?: string;
  enforcement?: string;
}

export type Tier = "upToDate" | "forced" | "recommended" | "optional";

/** The first three numbers of a version (leading non-digits and anything after "+" or "-" dropped; missing parts 0). */
export function versionParts(text: string): [number, number, number] {
  const core = text.replace(/^[^0-9]+/, "").split(/[+-]/)[0];
  const parts = core.split(".").map((p) => Number.parseInt(p, 10));
  const at = (i: number) => (Number.isFinite(parts[i]) ? parts[i] : 0);
  return [at(0), at(1), at(2)];
}

export function compareVersions(a: string, b: string): number {
  const x = versionParts(a);
  const y = versionParts(b);
  for (let i = 0; i < 3; i++) if (x[i] !== y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

/** The component of this product that is not a service; none without one. */
export function productComponent(components: unknown, product: string): ReleaseComponent | undefined {
  if (!Array.isArray(components)) return undefined;
  return components.find(
    (c): c is ReleaseComponent =>
      !!c &&
      typeof c === "object" &&
      c.component === product &&
      c.componentType !== "service" &&
      typeof c.version === "string",
  );
}

export function releaseTier(component: ReleaseComponent, current: string | undefined): Tier {
  if (current === undefined) return component.enforcement === "forced" ? "forced" : "optional";
  if (compareVersions(current, component.version) >= 0) return "upToDate";
  if (
    (component.minVersion && compareVersions(current, component.minVersion) < 0) ||
    component.enforcement === "forced"
  ) {
    return "forced";
  }
  return component.enforcement === "recommended" ? "recommended" : "optional";
}
