;; Globals before the counter (one imported, one defined), a start function,
;; nested loops and no memory: the fuel rewrite must keep all of it valid.
(module
  (import "env" "base" (global $base i32))
  (global $mine (mut i32) (i32.const 0))
  (func $init (global.set $mine (global.get $base)))
  (start $init)
  (func (export "_start") (local $i i32)
    (loop $outer
      (loop $inner
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (br_if $inner (i32.lt_u (local.get $i) (i32.const 10))))
      (br_if $outer (i32.lt_u (local.get $i) (i32.const 20))))))
