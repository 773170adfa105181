import { useEffect, useState } from "react";
import { getUser, onTokensChanged } from "../auth/session";
import { fetchProfile, type Profile } from "./accountApi";

/** The user's profile, asked at shell start and after every token change; failures keep the last one. */
export function useProfile(): [Profile | undefined, (next: Profile) => void] {
  const [profile, setProfile] = useState<Profile | undefined>();
  useEffect(() => {
    let alive = true;
    const load = () =>
      void fetchProfile().then(
        (p) => {
          if (alive && p) setProfile(p);
        },
        () => undefined,
      );
    load();
    const off = onTokensChanged(load);
    return () => {
      alive = false;
      off();
    };
  }, []);
  return [profile, (next) => setProfile((p) => ({ ...p, ...next }))];
}

/** Display name: the profile's, else the token's user name, else the e-mail before "@", else "用户". */
export function displayNameOf(profile: Profile | undefined): string {
  if (profile?.displayName) return profile.displayName;
  const claims = getUser();
  if (typeof claims?.username === "string" && claims.username) return claims.username;
  const email = profile?.email || (typeof claims?.email === "string" ? claims.email : "");
  if (email) return email.split("@")[0];
  return "用户";
}
