;; Never finishes its start function, so never finishes being instantiated.
(module
  (memory (export "memory") 1)
  (func $init (loop (br 0)))
  (start $init)
  (func (export "_start")))
