import { useEffect, useState } from "react";
import { currentUserKey, isSignedIn, onTokensChanged, onUserChanged } from "../auth/session";

/** `isSignedIn`, re-read after every token change. */
export function useSignedIn(): boolean {
  const [signedIn, setSignedIn] = useState(isSignedIn);
  useEffect(() => {
    setSignedIn(isSignedIn());
    return onTokensChanged(() => setSignedIn(isSignedIn()));
  }, []);
  return signedIn;
}

/** The current user key, following `onUserChanged`. */
export function useUserKey(): string | undefined {
  const [key, setKey] = useState(currentUserKey);
  useEffect(() => {
    setKey(currentUserKey());
    return onUserChanged((next) => setKey(next));
  }, []);
  return key;
}
