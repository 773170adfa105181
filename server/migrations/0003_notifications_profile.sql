-- Notifications for a user in an enterprise. "data" is a JSON object of extra
-- facts (link or url, and key/value lines).
CREATE TABLE notifications (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    user_id {{bigint}} NOT NULL REFERENCES users(id),
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    severity TEXT NOT NULL,
    category TEXT NOT NULL,
    type TEXT NOT NULL,
    data TEXT NOT NULL,
    is_read INTEGER NOT NULL DEFAULT 0,
    created_at {{bigint}} NOT NULL
);
CREATE INDEX notifications_owner ON notifications(enterprise_id, user_id, id);

-- The profile picture: a preset image address, or an uploaded image kept in
-- avatar_images (so every server sharing the database can serve it).
ALTER TABLE users ADD COLUMN avatar_url TEXT;
CREATE TABLE avatar_images (
    id TEXT PRIMARY KEY,
    user_id {{bigint}} NOT NULL REFERENCES users(id),
    content_type TEXT NOT NULL,
    data_base64 TEXT NOT NULL,
    created_at {{bigint}} NOT NULL
);

-- Warehouses of an enterprise: own ("self") and marketplace fulfilment ones.
CREATE TABLE warehouses (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    code TEXT NOT NULL,
    name TEXT NOT NULL,
    warehouse_type TEXT NOT NULL,
    UNIQUE (enterprise_id, code)
);
