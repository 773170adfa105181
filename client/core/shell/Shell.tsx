import { Spinner } from "@heroui/react";
import { Suspense, useCallback, useEffect, useMemo, useReducer, useState } from "react";
import { useTranslation } from "react-i18next";
import { MemoryRouter, useLocation } from "react-router-dom";
import { readKey, removeKey } from "../auth/stores";
import { useBusinessLinks } from "../app/useBusinessLinks";
import { NotificationBell } from "../notifications/NotificationBell";
import { AvatarDialog } from "../profile/AvatarDialog";
import { displayNameOf, useProfile } from "../profile/useProfile";
import { UpdateBadge } from "../update/UpdateBadge";
import { AvatarMenu } from "./AvatarMenu";
import { BUSINESS_DESTINATION_KEY } from "./businessLink";
import { tabTitle, type ExtraTitles } from "./matching";
import { BUSINESS_PATH, HOME_PATH, PERSONAL_SETTINGS_PATH } from "./navigation";
import { Rail } from "./Rail";
import { TabRoutes } from "./routes";
import { activateTab, closeTab, openTab, updateTabPath, type Tab, type TabState } from "./tabs";
import { TabBar } from "./TabBar";
import { TabsContext, type TabsApi } from "./TabsContext";
import { TopBar } from "./TopBar";

type Action =
  | { type: "open"; path: string; title: string }
  | { type: "close"; id: string }
  | { type: "activate"; id: string }
  | { type: "update"; id: string; path: string; title: string };

function reducer(state: TabState, action: Action): TabState {
  switch (action.type) {
    case "open":
      return openTab(state, action.path, action.title);
    case "close":
      return closeTab(state, action.id);
    case "activate":
      return activateTab(state, action.id);
    case "update":
      return updateTabPath(state, action.id, action.path, action.title);
  }
}

/** Reports a tab's location changes to the shell. */
function LocationReporter({ tab, onChange }: { tab: Tab; onChange: (id: string, path: string) => void }) {
  const location = useLocation();
  const path = location.pathname + location.search;
  useEffect(() => {
    if (path !== tab.path) onChange(tab.id, path);
    // the tab's own path is what we report; only a change of location matters
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [path]);
  return null;
}

/** One tab: its own in-memory history; inactive tabs stay mounted, hidden. */
function TabView({
  tab,
  active,
  onChange,
}: {
  tab: Tab;
  active: boolean;
  onChange: (id: string, path: string) => void;
}) {
  return (
    <section
      role="tabpanel"
      hidden={!active}
      data-tab-id={tab.id}
      className="absolute inset-0 overflow-auto p-5 print:static print:overflow-visible print:p-0"
      style={active ? undefined : { display: "none" }}
    >
      <MemoryRouter initialEntries={[tab.path]}>
        <LocationReporter tab={tab} onChange={onChange} />
        <Suspense
          fallback={
            <div className="flex justify-center p-10">
              <Spinner size="md" />
            </div>
          }
        >
          <TabRoutes />
        </Suspense>
      </MemoryRouter>
    </section>
  );
}

/** The signed-in shell: rail, top bar, tab bar and the tabs' pages. */
export function Shell() {
  const { t } = useTranslation("nav");
  const { t: tc } = useTranslation("common");
  const extraTitles: ExtraTitles = useMemo(
    () => ({ [PERSONAL_SETTINGS_PATH]: tc("personalSettings.title"), [BUSINESS_PATH]: t("items.business") }),
    [t, tc],
  );
  const titleOf = useCallback((path: string) => tabTitle(path, (k) => t(k), extraTitles), [t, extraTitles]);
  const [state, dispatch] = useReducer(reducer, undefined, () =>
    openTab({ tabs: [], activeId: undefined }, HOME_PATH, titleOf(HOME_PATH)),
  );
  const [profile, updateProfile] = useProfile();
  const [avatarOpen, setAvatarOpen] = useState(false);

  const api: TabsApi = useMemo(
    () => ({
      state,
      openTab: (path, title) => dispatch({ type: "open", path, title: title ?? titleOf(path) }),
      closeTab: (id) => dispatch({ type: "close", id }),
      activateTab: (id) => dispatch({ type: "activate", id }),
      updateTabPath: (id, path, title) => dispatch({ type: "update", id, path, title: title ?? titleOf(path) }),
      titleOf,
    }),
    [state, titleOf],
  );

  const onLocation = useCallback(
    (id: string, path: string) => dispatch({ type: "update", id, path, title: titleOf(path) }),
    [titleOf],
  );

  const openDestination = useCallback(
    (path: string) => dispatch({ type: "open", path, title: titleOf(path) }),
    [titleOf],
  );
  useBusinessLinks(openDestination);
  useEffect(() => {
    const stored = readKey("perWindow", BUSINESS_DESTINATION_KEY);
    if (stored) {
      removeKey("perWindow", BUSINESS_DESTINATION_KEY);
      openDestination(stored);
    }
  }, [openDestination]);

  const activeTab = state.tabs.find((tab) => tab.id === state.activeId);
  const displayName = displayNameOf(profile);

  return (
    <TabsContext.Provider value={api}>
      <div className="fixed inset-0 flex bg-background text-foreground print:static print:block" data-testid="shell">
        <Rail
          activePath={activeTab?.path}
          avatar={
            <AvatarMenu
              displayName={displayName}
              avatarUrl={profile?.avatarUrl}
              onChangeAvatar={() => setAvatarOpen(true)}
            />
          }
        />
        <div className="flex min-w-0 flex-1 flex-col print:block">
          <TopBar
            activePath={activeTab?.path}
            extraTitles={extraTitles}
            right={
              <>
                <UpdateBadge />
                <NotificationBell />
              </>
            }
          />
          <TabBar />
          <main className="relative flex-1 overflow-hidden bg-background print:static print:overflow-visible">
            {state.tabs.map((tab) => (
              <TabView key={tab.id} tab={tab} active={tab.id === state.activeId} onChange={onLocation} />
            ))}
          </main>
        </div>
      </div>
      <AvatarDialog
        isOpen={avatarOpen}
        onClose={() => setAvatarOpen(false)}
        displayName={displayName}
        currentUrl={profile?.avatarUrl}
        onSaved={(avatarUrl) => updateProfile({ avatarUrl })}
      />
    </TabsContext.Provider>
  );
}
