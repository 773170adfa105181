/**
 * Full page loads (sign-out, single sign-on). The loader can be replaced where
 * no real navigation exists (unit tests in a simulated document).
 */
export type PageLoader = (path: string) => void;

const defaultLoader: PageLoader = (path) => window.location.assign(path);
let loader: PageLoader = defaultLoader;

export function setPageLoader(next: PageLoader | null): void {
  loader = next ?? defaultLoader;
}

export function loadPage(path: string): void {
  loader(path);
}
