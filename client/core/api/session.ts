/**
 * What the Finance API client needs from the signed-in session: the bearer
 * token and the selected enterprise. The auth session registers itself here;
 * until it does, requests go out without either header.
 */
export interface ApiSessionProvider {
  getAccessToken(): string | null | undefined;
  getSelectedOrgId(): string | null | undefined;
}

const signedOut: ApiSessionProvider = {
  getAccessToken: () => undefined,
  getSelectedOrgId: () => undefined,
};

let provider: ApiSessionProvider = signedOut;

export function setApiSessionProvider(next: ApiSessionProvider | null): void {
  provider = next ?? signedOut;
}

export function apiSession(): ApiSessionProvider {
  return provider;
}
