-- Single sign-on settings per enterprise and provider (feishu, dingtalk,
-- wecom). The client secret is stored enciphered (AES-256-GCM under a key
-- derived from the server's signing key).
CREATE TABLE sso_providers (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    provider TEXT NOT NULL,
    enforced INTEGER NOT NULL DEFAULT 0,
    client_id TEXT NOT NULL,
    client_secret_enc TEXT NOT NULL,
    authorize_url TEXT NOT NULL,
    token_url TEXT NOT NULL,
    userinfo_url TEXT NOT NULL,
    PRIMARY KEY (enterprise_id, provider)
);

-- An employee who has left may no longer sign in; a disabled enterprise lets
-- nobody in.
ALTER TABLE users ADD COLUMN left_at {{bigint}};
ALTER TABLE enterprises ADD COLUMN disabled_at {{bigint}};
