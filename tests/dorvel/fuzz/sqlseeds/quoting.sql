INSERT INTO t VALUES (:1, 'it''s :2', "col:3", E'\':4', $tag$ :5 $tag$, x::int, [b:6], `c:7`) -- :8
/* :9 */ :255