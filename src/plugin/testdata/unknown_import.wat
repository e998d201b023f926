;; Imports a host function the sandbox does not offer.
(module
  (import "env" "open_socket" (func (param i32) (result i32)))
  (memory (export "memory") 1)
  (func (export "_start")))
