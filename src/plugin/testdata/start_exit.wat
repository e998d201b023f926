;; Exits with status 4 from its start function, while being instantiated.
(module
  (import "wasi_snapshot_preview1" "proc_exit" (func $proc_exit (param i32)))
  (memory (export "memory") 1)
  (func $init (call $proc_exit (i32.const 4)))
  (start $init)
  (func (export "_start") unreachable))
