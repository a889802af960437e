! tests/peer/fortran_peer.f90: the same statements through the Fortran run-time.
!
! Reads cases from the file named by its first argument, three lines each:
!   a kind: WR (write a real), WI (write an integer), RR (read a real),
!           RI (read an integer);
!   the format;
!   the value: a real's bits as 16 hexadecimal digits, an integer in
!   decimal, or for a read the record, whose first 80 characters are read.
! Writes one line per case on standard output: the IOSTAT= value, a blank,
! and the record written (up to its last non-blank character; the formats
! end in a sentinel) or the value read (a real's bits, an integer in
! decimal). A read that fails leaves the value as it was: the line shows the
! starting value then.
program fortran_peer
  implicit none
  integer, parameter :: RECORD_LENGTH = 80
  character(len=4096) :: path
  character(len=16) :: kind
  character(len=512) :: form, text
  character(len=512) :: record
  integer :: cases, status
  integer(8) :: bits
  integer :: integer_value
  real(8) :: real_value

  call get_command_argument(1, path)
  open(newunit=cases, file=trim(path), status='old', action='read')
  do
    read(cases, '(A)', iostat=status) kind
    if (status /= 0) exit
    read(cases, '(A)') form
    read(cases, '(A)') text
    record = ''
    select case (kind)
    case ('WR')
      read(text, '(Z16)') bits
      real_value = transfer(bits, real_value)
      write(record, fmt=form, iostat=status) real_value
      write(*, '(I0,1X,A)') status, trim(record)
    case ('WI')
      read(text, *) integer_value
      write(record, fmt=form, iostat=status) integer_value
      write(*, '(I0,1X,A)') status, trim(record)
    case ('RR')
      real_value = transfer(int(z'7FF4000000000000', 8), real_value)
      read(text(1:RECORD_LENGTH), fmt=form, iostat=status) real_value
      write(*, '(I0,1X,Z16.16)') status, transfer(real_value, bits)
    case ('RI')
      integer_value = -77777
      read(text(1:RECORD_LENGTH), fmt=form, iostat=status) integer_value
      write(*, '(I0,1X,I0)') status, integer_value
    case default
      write(*, '(A)') 'unknown case kind ' // trim(kind)
      stop 1
    end select
  end do
  close(cases)
end program fortran_peer
