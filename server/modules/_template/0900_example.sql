-- The example module's tables. Copy to server/migrations/ in the module's own
-- number block (e.g. 0400_<module>.sql); {{id}} and {{bigint}} are filled in
-- per database. Amounts are cents (BIGINT).
CREATE TABLE ex_notes (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    title TEXT NOT NULL,
    amount {{bigint}} NOT NULL,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, title)
);
