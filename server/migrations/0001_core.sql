-- Tenancy and identity: enterprises, their users and memberships.
-- {{id}}, {{bigint}} are filled in per database by the migration runner.
CREATE TABLE enterprises (
    id {{id}},
    name TEXT NOT NULL UNIQUE,
    created_at {{bigint}} NOT NULL
);

-- A user signs in with the company name, the user name and the password; the
-- user name is unique within its home enterprise.
CREATE TABLE users (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    username TEXT NOT NULL,
    display_name TEXT NOT NULL,
    email TEXT,
    password_hash TEXT NOT NULL,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, username)
);

-- Which enterprises a user may act for, with the scopes granted there
-- (space-separated).
CREATE TABLE memberships (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    user_id {{bigint}} NOT NULL REFERENCES users(id),
    scopes TEXT NOT NULL,
    PRIMARY KEY (enterprise_id, user_id)
);
CREATE INDEX memberships_user ON memberships(user_id);
