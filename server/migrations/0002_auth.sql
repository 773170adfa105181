-- Signed-in sessions. An access token names its session ("sid"); signing out
-- revokes the session, and with it every token issued for it.
CREATE TABLE auth_sessions (
    id TEXT PRIMARY KEY,
    user_id {{bigint}} NOT NULL REFERENCES users(id),
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    created_at {{bigint}} NOT NULL,
    revoked_at {{bigint}}
);
CREATE INDEX auth_sessions_user ON auth_sessions(user_id);

-- Refresh tokens, stored as SHA-256 hashes, rotated on every use. A token that
-- is presented again after it was replaced revokes its whole session.
CREATE TABLE refresh_tokens (
    token_hash TEXT PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES auth_sessions(id),
    created_at {{bigint}} NOT NULL,
    expires_at {{bigint}} NOT NULL,
    used_at {{bigint}}
);
CREATE INDEX refresh_tokens_session ON refresh_tokens(session_id);

-- One-time tickets: launcher hand-off and single sign-on results. Hashed,
-- short-lived, redeemed once.
CREATE TABLE auth_tickets (
    ticket_hash TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    user_id {{bigint}} NOT NULL REFERENCES users(id),
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    created_at {{bigint}} NOT NULL,
    expires_at {{bigint}} NOT NULL,
    used_at {{bigint}}
);

-- Failed sign-ins per key ("user:<company>/<name>" and "addr:<ip>") in the
-- current window, for throttling.
CREATE TABLE login_failures (
    key TEXT PRIMARY KEY,
    failures {{bigint}} NOT NULL,
    window_start {{bigint}} NOT NULL
);
