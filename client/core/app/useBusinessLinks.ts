import { useEffect, useRef } from "react";
import { writeKey } from "../auth/stores";
import { deepLinkEventName, hostCurrentLinks, onHostEvent } from "../host/hostBridge";
import { BUSINESS_DESTINATION_KEY, parseBusinessLink } from "../shell/businessLink";

function bringWindowForward(): void {
  try {
    window.focus();
  } catch {
    // nothing to do
  }
}

/**
 * Follows business links while it is mounted: the link that started the
 * application, then every new one. Each accepted destination brings the
 * window forward and goes to `open` (signed in) or is stored until sign-in.
 */
export function useBusinessLinks(open: ((path: string) => void) | undefined): void {
  const openRef = useRef(open);
  useEffect(() => {
    openRef.current = open;
  }, [open]);

  useEffect(() => {
    let alive = true;
    const take = (links: unknown) => {
      if (!alive || !Array.isArray(links)) return;
      for (const link of links) {
        if (typeof link !== "string") continue;
        const destination = parseBusinessLink(link);
        if (!destination) continue;
        bringWindowForward();
        if (openRef.current) openRef.current(destination);
        else writeKey("perWindow", BUSINESS_DESTINATION_KEY, destination);
      }
    };
    const off = onHostEvent(deepLinkEventName(), take);
    void hostCurrentLinks().then(take);
    return () => {
      alive = false;
      off();
    };
  }, []);
}
